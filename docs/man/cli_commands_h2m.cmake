# Writes the COMMANDS section of dorvane-cli's manual page, as an include file for
# help2man, from the program's own help: the top-level help names the commands, and each
# command's help gives its usage, arguments and options. help2man reads only the
# top-level help, which names the commands without their options.
#   cmake -DCLI=path/to/dorvane-cli -DOUTPUT=commands.h2m -P cli_commands_h2m.cmake

# Text as roff reads it literally: backslashes escaped, hyphens as the minus signs they
# are in option names, and a line that begins with a control character made plain.
function(roff_text text out)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    if(text MATCHES "^[.']")
        set(text "\\&${text}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# CLI11 puts an entry's name in the first 30 columns and its description after them;
# a name too long for that is alone on its line, the description on the next.
set(description_column 30)

execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE top RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} --help failed (${status})")
endif()
string(REGEX MATCH "\nSubcommands:\n(.*)" listed "${top}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" commands "\n${CMAKE_MATCH_1}")
if(NOT commands)
    message(FATAL_ERROR "${CLI} --help lists no commands")
endif()

set(page "[COMMANDS]\n")
foreach(command IN LISTS commands)
    string(STRIP "${command}" command)
    execute_process(COMMAND ${CLI} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${CLI} ${command} --help failed (${status})")
    endif()
    # A semicolon would split the text into list items below.
    string(REPLACE ";" "\\;" help "${help}")
    string(REPLACE "\n" ";" lines "${help}")
    string(APPEND page ".SS ${command}\n")
    set(pending_name "")
    foreach(line IN LISTS lines)
        string(LENGTH "${line}" length)
        if(line MATCHES "^Usage: [^ ]+(.*)$")
            roff_text("dorvane-cli ${command}${CMAKE_MATCH_1}" usage)
            string(APPEND page ".PP\n.B ${usage}\n")
        elseif(line MATCHES "^(Positionals|Options):$")
            string(APPEND page ".PP\n${CMAKE_MATCH_1}:\n")
        elseif(line MATCHES "^  [^ ]")
            if(length GREATER description_column)
                string(SUBSTRING "${line}" 0 ${description_column} name)
                string(SUBSTRING "${line}" ${description_column} -1 text)
                string(STRIP "${name}" name)
                roff_text("${name}" name)
                roff_text("${text}" text)
                string(APPEND page ".TP\n.B ${name}\n${text}\n")
            else()
                string(STRIP "${line}" pending_name)
            endif()
        elseif(line MATCHES "^ +[^ ]" AND pending_name)
            string(STRIP "${line}" text)
            roff_text("${pending_name}" name)
            roff_text("${text}" text)
            string(APPEND page ".TP\n.B ${name}\n${text}\n")
            set(pending_name "")
        elseif(line MATCHES "[^ ]")
            # The one-line summary above the usage, and any note below the options.
            roff_text("${line}" text)
            string(APPEND page ".PP\n${text}\n")
        endif()
    endforeach()
endforeach()
file(WRITE ${OUTPUT} "${page}")
