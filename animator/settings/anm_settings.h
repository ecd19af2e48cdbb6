#pragma once
// The base of the animator's settings objects: one section below the program's own settings
// key, read and written one value at a time. Key names are looked up in the string table by
// number at each access. Reads never fail (a missing value or one of the wrong type gives
// the default) and failed writes are dropped, leaving the value in memory as set.

#include <cstdint>
#include <string>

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
    /// The stored text; empty when absent.
    std::string GetString(uint32_t key) const;
    /// Stores a flag as the integer 0 or 1.
    void WriteBool(uint32_t key, bool value) const;
    void WriteInt(uint32_t key, int32_t value) const;
    void WriteString(uint32_t key, const std::string& text) const;

    std::string section_name_;
};
