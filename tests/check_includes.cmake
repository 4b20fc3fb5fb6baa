# Checks which folder includes which. A project header is included by its folder's name
# ("model/setup.h", "charts/chart_style.h"), or bare from its own folder; each folder may include
# only the folders below it in the table, and the folders without Qt no Qt header at all.
# Run as: cmake -DSOURCE_DIR=<project> -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)

# The folders without Qt, lowest first: each may include those before it.
set(plain_folders numbers entry model analysis arguments session journal_check)
# What each folder may include besides itself.
set(may_include_numbers "")
set(may_include_entry numbers)
set(may_include_model numbers)
set(may_include_analysis numbers model)
set(may_include_arguments numbers model analysis)
set(may_include_session numbers model analysis arguments)
set(may_include_journal_check numbers model analysis arguments session)
set(may_include_web ${plain_folders})
set(may_include_cli ${plain_folders})
set(may_include_bench ${plain_folders})
set(may_include_tools "")
set(may_include_platform numbers)
set(may_include_controls ${plain_folders} platform)
# The windows stand side by side over the charts: none includes another. The main window opens
# them all; the program starts the main window and makes the report without one.
set(window_base ${plain_folders} platform controls)
set(may_include_ui/charts ${window_base})
set(may_include_ui/journal_window ${window_base})
set(may_include_ui/analysis_window ${window_base} ui/charts)
set(may_include_ui/manual_window ${window_base})
set(may_include_ui/report ${window_base} ui/charts)
set(may_include_ui/verify_window ${window_base})
set(may_include_ui/main_window ${window_base} ui/charts ui/journal_window ui/analysis_window
    ui/manual_window ui/report ui/verify_window)
set(may_include_ui/program ${window_base} ui/main_window ui/report)
set(qt_free ${plain_folders} web cli bench)

set(checked_folders ${plain_folders} web cli bench tools platform controls ui/charts ui/journal_window
    ui/analysis_window ui/manual_window ui/report ui/verify_window ui/main_window ui/program)
set(window_folders charts journal_window analysis_window manual_window report verify_window
    main_window program)

set(problems "")
set(file_count 0)
foreach(folder IN LISTS checked_folders)
    file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
        math(EXPR file_count "${file_count} + 1")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS lines)
            if(line MATCHES "<(Q[A-Za-z]|qt)[^>]*>" AND folder IN_LIST qt_free)
                list(APPEND problems "${shown}: a Qt header in a folder without Qt: ${line}")
            endif()
            if(NOT line MATCHES "\"([^\"]+)\"")
                continue()
            endif()
            set(included "${CMAKE_MATCH_1}")
            if(NOT included MATCHES "/")
                # Bare: a header of its own folder, or one that the build generates for it.
                if(NOT EXISTS "${SOURCE_DIR}/${folder}/${included}" AND
                   NOT included MATCHES "^ui_.*\\.h$|\\.moc$|^program_version\\.h$")
                    list(APPEND problems "${shown}: \"${included}\" names no folder")
                endif()
                continue()
            endif()
            string(REGEX REPLACE "/[^/]*$" "" included_folder "${included}")
            if(included_folder IN_LIST window_folders)
                set(included_folder "ui/${included_folder}")
            endif()
            if(NOT EXISTS "${SOURCE_DIR}/${included_folder}/${included}" AND
               NOT EXISTS "${SOURCE_DIR}/ui/${included}" AND NOT EXISTS "${SOURCE_DIR}/${included}")
                list(APPEND problems "${shown}: \"${included}\" is no header of the project")
            elseif(NOT included_folder STREQUAL folder AND
                   NOT included_folder IN_LIST may_include_${folder})
                list(APPEND problems "${shown}: ${folder} may not include ${included_folder}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(problems)
    # One line each, unwrapped, then the failure.
    list(JOIN problems "\n" text)
    message(NOTICE "${text}")
    list(LENGTH problems count)
    message(FATAL_ERROR "${count} includes break the folders' rooms")
endif()
message(STATUS "${file_count} files checked: every include names its folder and keeps to the rooms")
