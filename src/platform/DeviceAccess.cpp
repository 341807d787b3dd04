#include "platform/DeviceAccess.h"

#include <cstdlib>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string GroupName(gid_t gid)
{
    // sysconf may give -1 for no fixed limit, hence the fallback size.
    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 4096);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    // A group without a readable entry is named by its number.
    return std::to_string(gid);
}

}  // namespace

std::string AccessDeniedText(const std::string& path)
{
    std::string device = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        device = resolved;
        std::free(resolved);
    }
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0)
        return "没有打开 " + device + " 的权限。";
    const std::string group = GroupName(st.st_gid);
    // Joining the group helps only where the group may read and write.
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return "没有打开 " + device + " 的权限。该设备属于 " + group + " 组，但该组不能读写它，请管理员修改设备权限。";
    return "没有打开 " + device + " 的权限。该设备属于 " + group +
           " 组，请把当前用户加入该组，重新登录后生效：\n"
           "sudo usermod -aG " +
           group + " $USER";
}

}  // namespace platform
