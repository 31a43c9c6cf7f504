# The release's version and date from debian/changelog, their one source.
#
# read_changelog(FILE) sets, in the caller's scope:
#   UPSTREAM_VERSION  the newest entry's version without its epoch ("1:") and without the
#                     suffixes that Debian adds to a release it rebuilds, patches or carries to
#                     another release: a binNMU's "+bN", a non-maintainer upload's "+nmuN", a
#                     stable update's "+debNNuN" or "~debNNuN" (the latter where the same release
#                     goes to stable as to testing), a backport's "~bpoNN+N"; of "A+reallyB", a
#                     release B that is given a version above A to replace it, B alone; a
#                     pre-release's "~rcN" stays, since it is the release's own
#   NUMERIC_VERSION   its leading numbers ("1.0.1" of "1.0.1~rc1"), the form CMake's project() takes
#   RELEASE_DATE      YYYY-MM-DD of the newest entry whose version (without its epoch) is
#                     UPSTREAM_VERSION, else of the newest entry: a rebuild keeps the release's date
#
# Run as a script (cmake -DCHANGELOG=FILE -P Changelog.cmake) it prints the three, one a line.

function(read_changelog file)
  # Entry headers ("poisels (1.0.0) unstable; urgency=medium") and trailers (" -- name  date"),
  # in the file's order: each header's trailer is the next one.
  file(STRINGS "${file}" lines REGEX "^([a-z0-9][a-z0-9.+-]* \\(| -- )")
  set(versions)
  set(dates)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\)")
      string(REGEX REPLACE "^[0-9]+:" "" version "${CMAKE_MATCH_1}")
      list(APPEND versions "${version}")
    elseif(line MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      set(day ${CMAKE_MATCH_1})
      set(month_name ${CMAKE_MATCH_2})
      set(year ${CMAKE_MATCH_3})
      if(day MATCHES "^[0-9]$")
        set(day 0${day})
      endif()
      set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
      set(month_numbers 01 02 03 04 05 06 07 08 09 10 11 12)
      list(FIND months ${month_name} month)
      if(month LESS 0)
        message(FATAL_ERROR "${file}: no month ${month_name}")
      endif()
      list(GET month_numbers ${month} month)
      list(APPEND dates ${year}-${month}-${day})
    endif()
  endforeach()
  list(LENGTH versions entries)
  list(LENGTH dates trailers)
  if(entries EQUAL 0 OR NOT entries EQUAL trailers)
    message(FATAL_ERROR "${file}: ${entries} entries with ${trailers} dated trailers")
  endif()

  list(GET versions 0 newest)
  set(suffix "\\+(b[0-9]+|nmu[0-9]+|deb[0-9]+u[0-9]+)|~(deb[0-9]+u[0-9]+|bpo[0-9]+\\+[0-9]+)")
  string(REGEX REPLACE "(${suffix})+$" "" upstream "${newest}")
  string(REGEX REPLACE "^.*\\+really" "" upstream "${upstream}")
  string(REGEX MATCH "^[0-9]+(\\.[0-9]+)*" numeric "${upstream}")
  if(numeric STREQUAL "")
    message(FATAL_ERROR "${file}: the version ${newest} does not start with a number")
  endif()
  list(FIND versions "${upstream}" release)
  if(release LESS 0)
    set(release 0)
  endif()
  list(GET dates ${release} date)

  set(UPSTREAM_VERSION ${upstream} PARENT_SCOPE)
  set(NUMERIC_VERSION ${numeric} PARENT_SCOPE)
  set(RELEASE_DATE ${date} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  read_changelog("${CHANGELOG}")
  foreach(value ${UPSTREAM_VERSION} ${NUMERIC_VERSION} ${RELEASE_DATE})
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${value})
  endforeach()
endif()
