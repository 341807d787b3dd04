// The access message names the device behind a link, its group, and the usermod command only
// where joining the group would help.
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/DeviceAccess.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"

namespace {

struct AccessCase {
    const char* name;
    mode_t mode;
    // True only where the group may both read and write: 0660 allows it, while 0640 gives the
    // group read alone, so joining it would not be enough.
    bool advisesUsermod;
};

class DeviceAccessTest : public testing::TestWithParam<AccessCase> {};

TEST_P(DeviceAccessTest, NamesDeviceGroupAndWhatHelps)
{
    TempFolder folder{"morven-access"};
    const std::string device = folder.File("ttyUSB0");
    std::ofstream(device) << "";
    // chmod sets the mode exactly, whatever bits the umask took away when the file was created.
    ASSERT_EQ(::chmod(device.c_str(), GetParam().mode), 0);
    const std::string link = folder.File("COM40");
    std::filesystem::create_symlink(device, link);
    struct stat st {};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    // A group id without an entry in the group database has no name, so its number is expected
    // instead.
    const std::string group = ::getgrgid(st.st_gid) ? ::getgrgid(st.st_gid)->gr_name : std::to_string(st.st_gid);

    const std::string text = platform::AccessDeniedText(link);

    // The message must show the link's target, not COM40; canonical also resolves links in the
    // temporary folder's own path.
    EXPECT_NE(text.find("没有打开 " + std::filesystem::canonical(device).string() + " 的权限"), std::string::npos)
        << text;
    EXPECT_NE(text.find("该设备属于 " + group + " 组"), std::string::npos) << text;
    // Comparing the two truth values also catches the command being offered where it must be
    // absent.
    EXPECT_EQ(text.find("sudo usermod -aG " + group + " $USER") != std::string::npos, GetParam().advisesUsermod)
        << text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Modes, DeviceAccessTest,
                         testing::Values(AccessCase{"group_may_read_and_write", 0660, true},
                                         AccessCase{"group_may_only_read", 0640, false},
                                         AccessCase{"owner_only", 0600, false}), CaseName());
// clang-format on

}  // namespace
