#pragma once
// Points both settings roots, and the state folder where in-place saves record their
// backups, at a fresh temporary folder for the life of a test.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/settings/registry.h"

class SettingsSandbox {
  public:
    SettingsSandbox() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tramlight-settings-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        ::setenv(platform::kSettingsRootVariable, folder_.c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
    }
    ~SettingsSandbox() {
        ::unsetenv(platform::kSettingsRootVariable);
        ::unsetenv("XDG_STATE_HOME");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
};
