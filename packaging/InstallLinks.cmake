# Install-time step: symbolic links under the prefix, with relative targets.
# Given TNV_LINK and TNV_LINK_TARGET: the one link TNV_LINK to that target.
# Given TNV_LINKED_FOLDER and TNV_LINKED_FROM instead: the folder
# TNV_LINKED_FOLDER as a tree of real folders holding a link to each file of
# the installed folder TNV_LINKED_FROM. Folders stay folders, so that an
# earlier installation's real folder in the same place takes the links (what
# is in it besides, the user's own files, stays), and dpkg, which does not
# put a link in a folder's place, upgrades one too. All relative to the prefix.
set(top "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

function(tnv_link link target)
  get_filename_component(folder "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" was)
    if(was STREQUAL target)
      message(STATUS "Up-to-date: ${link}")
      set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${link}" PARENT_SCOPE)
      return()
    endif()
  endif()
  # A file of an earlier installation, or a link elsewhere.
  file(REMOVE "${link}")
  file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  message(STATUS "Installing: ${link} -> ${target}")
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${link}" PARENT_SCOPE)
endfunction()

if(DEFINED TNV_LINK)
  tnv_link("${top}/${TNV_LINK}" "${TNV_LINK_TARGET}")
else()
  # A link in the folder's place (an earlier layout) would take the links
  # into the shared folder itself.
  if(IS_SYMLINK "${top}/${TNV_LINKED_FOLDER}")
    file(REMOVE "${top}/${TNV_LINKED_FOLDER}")
  endif()
  file(GLOB_RECURSE files RELATIVE "${top}/${TNV_LINKED_FROM}" LIST_DIRECTORIES false
    "${top}/${TNV_LINKED_FROM}/*")
  foreach(file IN LISTS files)
    set(link "${top}/${TNV_LINKED_FOLDER}/${file}")
    get_filename_component(folder "${link}" DIRECTORY)
    file(RELATIVE_PATH target "${folder}" "${top}/${TNV_LINKED_FROM}/${file}")
    tnv_link("${link}" "${target}")
  endforeach()
endif()
unset(TNV_LINK)
