#include "composer/document/document_classes.h"

#include "composer/document/com_dib.h"
#include "composer/document/com_image.h"
#include "composer/document/image_holders.h"

const platform::ClassRegistry& DocumentClasses() {
    static const platform::ClassRegistry classes{
        &CDImg::runtimeClass,
        &CSizedDImg::runtimeClass,
        &CComAlpha::runtimeClass,
        &CComDib::runtimeClass,
        &CComImage::runtimeClass,
    };
    return classes;
}
