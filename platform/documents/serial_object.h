#pragma once
// Objects that can be written to an archive and created again from it by class name. A
// serial class has one run-time class record (name, schema, how to create one, its base);
// an archive writes that record with the object and, when loading, creates the object only
// through a class registry that lists the names it accepts.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace platform {

class CArchive;
class CObject;

/// The run-time class record of a serial class. Records are constant data, so they can be
/// referred to from other records before any constructor runs.
struct CRuntimeClass {
    const char* m_lpszClassName;
    /// Version of the class's archive form; a stored object of another schema is refused.
    uint16_t m_wSchema;
    /// Makes a new default object; null for a class that cannot be created by name.
    CObject* (*m_pfnCreateObject)();
    /// The base class's record; null only for `CObject`.
    const CRuntimeClass* m_pBaseClass;

    /// True when this class is `base` or derives from it.
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    /// A new object of this class, or null when it cannot be created by name.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

/// The creation function of a serial class's record.
template <class T> CObject* CreateSerialObject() {
    return new T;
}

/// The root of every serial class. `Serialize` both stores (when the archive is storing)
/// and loads an object's fields; the base stores nothing.
class CObject {
  public:
    static const CRuntimeClass runtimeClass;

    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &runtimeClass; }
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

  protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

/// The classes an archive may create while loading, found by their exact name. Loading
/// never creates a class that is not listed, whatever the data names.
class ClassRegistry {
  public:
    ClassRegistry() = default;
    ClassRegistry(std::initializer_list<const CRuntimeClass*> classes) : classes_(classes) {}

    void Add(const CRuntimeClass* cls) { classes_.push_back(cls); }
    /// The listed class of that name (case-sensitive), or null.
    const CRuntimeClass* Find(std::string_view name) const;

  private:
    std::vector<const CRuntimeClass*> classes_;
};

} // namespace platform
