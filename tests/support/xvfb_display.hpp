// XvfbDisplay: a virtual X display of the test's own, for drawing in a real window where there
// is no screen.
//
// It starts Xvfb on a display number Xvfb picks itself (-displayfd), so it never meets another
// display on the machine, and waits until Xvfb says it is ready for clients. name() is then
// ":N", to put in DISPLAY; otherwise why() says what went wrong (Xvfb not installed, or it
// exited or gave no display in time). The display lives as long as the object.
//
//   test::XvfbDisplay display({1024, 1200});
//   if (display.name().empty()) GTEST_SKIP() << display.why();
//   setenv("DISPLAY", display.name().c_str(), 1);
#pragma once

#include <sys/types.h>

#include <string>

namespace test {

class XvfbDisplay {
  public:
    struct ScreenSize {
        int width = 1280, height = 1024;
    };
    explicit XvfbDisplay(ScreenSize screen);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    const std::string& name() const { return name_; }
    const std::string& why() const { return why_; }

  private:
    pid_t pid_ = -1;
    std::string name_, why_;
};

}  // namespace test
