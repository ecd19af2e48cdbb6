#include "composer/document/document_classes.h"

#include "composer/document/image_holders.h"

const platform::ClassRegistry& DocumentClasses() {
    static const platform::ClassRegistry classes{
        &CDImg::runtimeClass,
        &CSizedDImg::runtimeClass,
        &CComAlpha::runtimeClass,
    };
    return classes;
}
