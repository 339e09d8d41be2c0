// A temporary folder of the test's very own: made fresh by mkdtemp under the system's temporary
// folder, so two test programs (or two runs of the suite side by side) never share one, and
// removed with everything in it when the TempFolder goes.
//
//   test::TempFolder dir("particles");
//   std::ofstream(dir / "burst.plist") << text;
#pragma once

#include <filesystem>
#include <string>

namespace test {

class TempFolder {
  public:
    // The folder's name starts "tinyvet-<what>-"; the rest is mkdtemp's.
    explicit TempFolder(const std::string& what = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::string string() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace test
