# One static library per source folder. Sources and QML files are picked up from the folder
# itself (not its subfolders, which are libraries of their own), so adding a file needs no
# CMake edit. A library too large for one folder names its parts' subfolders with SUBDIRS: their
# files belong to it as well, and are included by their subfolder's path ("Platform/Files/...").
#
#   brimlet_add_module(brimlet_llm DIR LLM DEPS brimlet_platform Qt6::Network)
#   brimlet_add_module(brimlet_notch_views DIR Notch/Views QML_URI Brimlet.Notch.Views DEPS ...)
#   brimlet_add_module(brimlet_platform DIR Platform SUBDIRS Files Time ... DEPS ...)
#
# A folder with QML_URI becomes a QML module; its static plugin is registered for
# brimlet_import_qml_plugins() (see src/CMakeLists.txt). Its QML is compiled to bytecode with the
# program; a module marked QML_AHEAD has its bindings and functions compiled to C++ as well.
set_property(GLOBAL PROPERTY BRIMLET_QML_PLUGINS "")

# The C++ files of a folder, plus a generated source listing them: autogen reads that listing,
# so a file added to the folder (re-globbed at build time) reruns moc. The listing also keeps a
# folder whose first file has not landed yet a valid library. Its first line names the moc
# options every library uses (each writes its classes' metadata for the QML modules), so a
# build folder made before an option changed reruns moc too.
function(brimlet_folder_sources out dir target)
    set(patterns "${dir}/*.cpp" "${dir}/*.h")
    foreach(sub IN LISTS ARGN)
        list(APPEND patterns "${dir}/${sub}/*.cpp" "${dir}/${sub}/*.h")
    endforeach()
    file(GLOB files CONFIGURE_DEPENDS ${patterns})
    list(JOIN files "\n// " listing)
    file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${target}_files.cpp"
         CONTENT "// moc --output-json\n// files of ${dir}:\n// ${listing}\n" @ONLY)
    list(APPEND files "${CMAKE_CURRENT_BINARY_DIR}/${target}_files.cpp")
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_files.cpp"
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# A library shows the libraries that stand on it its own headers and nothing else of src/. Its
# include folder in the build tree holds links to the folder's headers under the folder's name
# (include/brimlet_llm/LLM/ApiKeySource.h), so `#include "LLM/ApiKeySource.h"` compiles only where
# brimlet_llm is linked, directly or through another library. A header that includes its
# neighbours by file name finds them beside the link. The folder is made afresh at each configure,
# which the header glob triggers when a header is added or removed.
function(brimlet_public_headers target folder dir)
    set(root "${CMAKE_BINARY_DIR}/include/${target}")
    file(REMOVE_RECURSE "${root}")
    foreach(sub "" ${ARGN})
        set(link_dir "${root}/${folder}/${sub}")
        file(MAKE_DIRECTORY "${link_dir}")
        file(GLOB headers CONFIGURE_DEPENDS "${dir}/${sub}/*.h")
        foreach(header IN LISTS headers)
            get_filename_component(name "${header}" NAME)
            file(CREATE_LINK "${header}" "${link_dir}/${name}" SYMBOLIC)
        endforeach()
    endforeach()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()

function(brimlet_add_module target)
    cmake_parse_arguments(ARG "PLUGIN;QML_AHEAD" "DIR;QML_URI" "DEPS;EXTRA_SOURCES;SUBDIRS" ${ARGN})
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}")
    brimlet_folder_sources(sources "${dir}" ${target} ${ARG_SUBDIRS})
    # tests/<DIR>/<subfolder> builds into the library's own test program (tests/CMakeLists.txt)
    foreach(sub IN LISTS ARG_SUBDIRS)
        set_property(GLOBAL APPEND PROPERTY BRIMLET_SUBDIR_TREES "${ARG_DIR}/${sub}:${ARG_DIR}")
    endforeach()
    file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*.qml")
    list(APPEND sources ${ARG_EXTRA_SOURCES})

    # The QML modules this library stands on, directly or through other libraries: a module's
    # qmldir names them, so qmllint resolves the types of one module that another's files use.
    set(qml_closure QtQuick)
    foreach(dep IN LISTS ARG_DEPS)
        if(TARGET ${dep} AND dep MATCHES "^brimlet_")
            get_target_property(dep_uri ${dep} BRIMLET_QML_URI)
            get_target_property(dep_closure ${dep} BRIMLET_QML_CLOSURE)
            if(dep_uri)
                list(APPEND qml_closure ${dep_uri})
            endif()
            if(dep_closure)
                list(APPEND qml_closure ${dep_closure})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES qml_closure)

    if(ARG_PLUGIN)
        brimlet_add_plugin(${target} "${ARG_DIR}" "${ARG_QML_URI}" "${sources}" "${qml_files}"
            "${ARG_DEPS}")
        return()
    endif()

    if(ARG_QML_URI)
        qt_add_library(${target} STATIC)
        string(REPLACE "." "_" plugin_class "${ARG_QML_URI}")
        string(REPLACE "." "/" uri_path "${ARG_QML_URI}")
        set(qml_args)
        if(qml_files)
            # qt_add_qml_module wants paths relative to the current source dir
            set(rel_qml)
            foreach(f IN LISTS qml_files)
                list(APPEND rel_qml "${ARG_DIR}/${f}")
                set_source_files_properties("${ARG_DIR}/${f}" PROPERTIES QT_RESOURCE_ALIAS "${f}")
            endforeach()
            set(qml_args QML_FILES ${rel_qml})
        endif()
        # Every module's QML is compiled to bytecode with the program, so a start parses no QML
        # source, writes no disk cache and keeps the compiled units in the binary's pages rather
        # than on the heap. Ahead-of-time C++ for every file would cost more build time than it
        # saves; modules whose screens must show their first frame at once (cards, the agent's
        # screens) are marked QML_AHEAD and get it: their bindings then run compiled.
        qt_add_qml_module(${target}
            URI ${ARG_QML_URI}
            VERSION 1.0
            RESOURCE_PREFIX /
            PLUGIN_TARGET ${target}plugin
            DEPENDENCIES ${qml_closure}
            CLASS_NAME ${plugin_class}Plugin
            OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/qml/${uri_path}"
            SOURCES ${sources}
            ${qml_args}
        )
        if(NOT ARG_QML_AHEAD)
            set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
        endif()
        # the generated type registrations include the headers by file name; Qt also puts the
        # whole source tree on the module's include path for them, which is taken off again so
        # the module's files see only the libraries it stands on
        target_include_directories(${target} PRIVATE "${dir}")
        foreach(sub IN LISTS ARG_SUBDIRS)
            target_include_directories(${target} PRIVATE "${dir}/${sub}")
        endforeach()
        get_target_property(includes ${target} INCLUDE_DIRECTORIES)
        list(REMOVE_ITEM includes "${CMAKE_CURRENT_SOURCE_DIR}")
        set_property(TARGET ${target} PROPERTY INCLUDE_DIRECTORIES ${includes})
        set_property(GLOBAL APPEND PROPERTY BRIMLET_QML_PLUGINS "${target}plugin:${plugin_class}Plugin")
    else()
        add_library(${target} STATIC ${sources})
        # the QML modules above can register this library's classes as foreign types
        # (QML_FOREIGN) with their properties, which qmllint then checks
        qt_extract_metatypes(${target})
    endif()

    set_target_properties(${target} PROPERTIES BRIMLET_QML_CLOSURE "${qml_closure}")
    if(ARG_QML_URI)
        set_target_properties(${target} PROPERTIES BRIMLET_QML_URI "${ARG_QML_URI}")
    endif()

    brimlet_public_headers(${target} "${ARG_DIR}" "${dir}" ${ARG_SUBDIRS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    brimlet_precompile(${target})
    brimlet_warnings(${target})
endfunction()

# A library loaded at run time (PLUGIN): a shared module in <build>/<libdir>/brimlet/, installed
# into <prefix>/<libdir>/brimlet/, so the program finds it at the same place relative to its own
# binary in the build tree and installed. It links none of the program's libraries: a second copy of their code would bring second copies of their
# shared state. Of the libraries of ours it names it sees the headers only, and reaches their
# objects through interfaces it is handed; --no-undefined makes any other use a link error.
# Its QML files are resources under the URI's path (qrc:/Brimlet/MiniApps/Runtime/...).
function(brimlet_add_plugin target folder uri sources qml_files deps)
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
    add_library(${target} MODULE ${sources})
    set_target_properties(${target} PROPERTIES PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}/brimlet")
    if(qml_files)
        string(REPLACE "." "/" uri_path "${uri}")
        set(files)
        foreach(f IN LISTS qml_files)
            list(APPEND files "${dir}/${f}")
        endforeach()
        qt_add_resources(${target} "${target}_qml" PREFIX "/${uri_path}" BASE "${dir}"
            FILES ${files})
    endif()
    brimlet_public_headers(${target} "${folder}" "${dir}")
    foreach(dep IN LISTS deps)
        if(dep MATCHES "^brimlet_")
            target_include_directories(${target} PRIVATE
                "$<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>")
        else()
            target_link_libraries(${target} PRIVATE ${dep})
        endif()
    endforeach()
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
    install(TARGETS ${target} LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/brimlet")
    brimlet_precompile(${target})
    brimlet_warnings(${target})
endfunction()

# Qt's headers dominate compile times on small machines; every target precompiles the common ones.
function(brimlet_precompile target)
    target_precompile_headers(${target} PRIVATE
        <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QMap>
        <QtCore/QDateTime> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument>
        <QtCore/QVariant> <QtCore/QPointer> <QtCore/QTimer> <QtCore/QUrl>
        <functional> <memory> <optional> <vector>)
endfunction()

function(brimlet_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING)
endfunction()

# Writes a source file that imports every QML plugin registered so far, plus a library that
# carries it and the plugins. Executables (the app, tests that load QML) link brimlet_qml_all
# and call brimletImportQmlPlugins() once.
function(brimlet_finish_qml_plugins)
    get_property(plugins GLOBAL PROPERTY BRIMLET_QML_PLUGINS)
    set(body "#include <QtQml/qqmlextensionplugin.h>\n")
    set(targets)
    foreach(entry IN LISTS plugins)
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 plugin_target)
        list(GET parts 1 plugin_class)
        string(APPEND body "Q_IMPORT_QML_PLUGIN(${plugin_class})\n")
        list(APPEND targets ${plugin_target})
    endforeach()
    string(APPEND body "void brimletImportQmlPlugins() {}\n")
    set(out "${CMAKE_BINARY_DIR}/brimlet_qml_plugins.cpp")
    file(GENERATE OUTPUT "${out}" CONTENT "${body}")
    add_library(brimlet_qml_all STATIC "${out}")
    target_link_libraries(brimlet_qml_all PUBLIC Qt6::Qml ${targets})
endfunction()
