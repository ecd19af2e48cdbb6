# quor105_header_includes(<variable> <library source folder> <header>)
# The project headers <header> includes (its quoted includes), as paths below the library's
# source folder (imagelib/), the way the library's sources write them.
function(quor105_header_includes variable source header)
    file(STRINGS "${source}/${header}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    list(TRANSFORM includes REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1")
    set(${variable} ${includes} PARENT_SCOPE)
endfunction()

# quor105_public_headers(<variable> <library source folder>)
# The image library's public headers, as paths below its source folder (imagelib/): quor105.h,
# the export macros and every header that quor105.h lists, and then every project header
# those include in turn, so that each of them compiles on its own. These are the headers the
# build lets a program that links Quor105 find and the ones the install puts in place.
function(quor105_public_headers variable source)
    set(found "")
    set(pending quor105.h core/api/quor_api.h)
    while(pending)
        list(POP_FRONT pending header)
        if(header IN_LIST found)
            continue()
        endif()
        if(NOT EXISTS "${source}/${header}")
            message(FATAL_ERROR "Quor105: the public headers include ${header}, which is not in "
                                "${source}")
        endif()
        list(APPEND found ${header})
        quor105_header_includes(includes "${source}" "${header}")
        list(APPEND pending ${includes})
    endwhile()
    set(${variable} ${found} PARENT_SCOPE)
endfunction()
