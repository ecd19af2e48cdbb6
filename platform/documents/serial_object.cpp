/*
 * Answers which class a serial object belongs to by walking the chain of base records, and finds
 * records by name.
 */
#include "platform/documents/serial_object.h"

#include "platform/documents/archive.h"

namespace platform {

const CRuntimeClass CObject::runtimeClass{"CObject", 0xFFFF, nullptr, nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass)
        if (cls == base) return true;
    return false;
}

void CObject::Serialize(CArchive&) {}

const CRuntimeClass* ClassRegistry::Find(std::string_view name) const {
    // The first record added wins when two share a name.
    for (const CRuntimeClass* cls : classes_)
        if (name == cls->m_lpszClassName) return cls;
    return nullptr;
}

} // namespace platform
