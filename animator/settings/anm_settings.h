#pragma once
// The base of the animator's settings objects: one section below the program's own settings
// key, read and written one value at a time. Key names are looked up in the string table by
// number at each access. Reads never fail (a missing value or one of the wrong type gives
// the default) and failed writes are dropped, leaving the value in memory as set. Each
// object names its stored values once, in a table of keys (`AnmSettingKey`) that both
// `Load` and `Save` go through; a value's default is its member's initial value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

/// One stored value of the settings object `Settings`: the string number of its key and the
/// member it is read into and written from (a number, a flag or a text).
template <class Settings> struct AnmSettingKey {
    uint32_t key;
    std::variant<int32_t Settings::*, bool Settings::*, std::string Settings::*> member;
};

class CAnmSettings {
  public:
    virtual ~CAnmSettings() = default;

    /// Sets the section this object reads and writes.
    virtual void LoadSectionName() = 0;
    /// Reads every value of the object, each with its default when absent.
    virtual void Load() = 0;
    /// Writes every value of the object.
    virtual void Save() = 0;

    /// The section below the program's key; empty until `LoadSectionName` has run.
    const std::string& section_name() const { return section_name_; }

  protected:
    CAnmSettings() = default;
    CAnmSettings(const CAnmSettings&) = default;
    CAnmSettings& operator=(const CAnmSettings&) = default;

    /// A stored integer read as a flag: any non-zero value is true.
    bool GetBool(uint32_t key, bool default_value) const;
    int32_t GetInt(uint32_t key, int32_t default_value) const;
    /// The stored text; `default_value` when absent.
    std::string GetString(uint32_t key, const std::string& default_value = {}) const;
    /// Stores a flag as the integer 0 or 1.
    void WriteBool(uint32_t key, bool value) const;
    void WriteInt(uint32_t key, int32_t value) const;
    void WriteString(uint32_t key, const std::string& text) const;

    /// Reads every key of `keys` into its member of `settings`; an absent value gives the
    /// member's value in a newly made `Settings` (the first run's default).
    template <class Settings, size_t N>
    void LoadKeys(Settings& settings, const AnmSettingKey<Settings> (&keys)[N]) const {
        const Settings defaults;
        for (const AnmSettingKey<Settings>& entry : keys)
            std::visit([&](auto member) { settings.*member = read(entry.key, defaults.*member); },
                       entry.member);
    }
    /// Writes the member of `settings` of every key of `keys`.
    template <class Settings, size_t N>
    void SaveKeys(const Settings& settings, const AnmSettingKey<Settings> (&keys)[N]) const {
        for (const AnmSettingKey<Settings>& entry : keys)
            std::visit([&](auto member) { write(entry.key, settings.*member); }, entry.member);
    }

    std::string section_name_;

  private:
    int32_t read(uint32_t key, int32_t default_value) const { return GetInt(key, default_value); }
    bool read(uint32_t key, bool default_value) const { return GetBool(key, default_value); }
    std::string read(uint32_t key, const std::string& default_value) const {
        return GetString(key, default_value);
    }
    void write(uint32_t key, int32_t value) const { WriteInt(key, value); }
    void write(uint32_t key, bool value) const { WriteBool(key, value); }
    void write(uint32_t key, const std::string& text) const { WriteString(key, text); }
};
