/*
 * Makes a uniquely named folder with mkdtemp and deletes it with its contents on destruction. A
 * failure is reported to the running test and leaves the path empty, which the destructor takes as
 * nothing to remove.
 */
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace test {

TempFolder::TempFolder(const std::string& what) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / ("tinyvet-" + what + "-XXXXXX")).string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable copy that ends
    // in a null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        ADD_FAILURE() << "no temporary folder could be made from " << pattern << ": "
                      << std::strerror(errno);
        return;
    }
    path_ = name.data();
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

}  // namespace test
