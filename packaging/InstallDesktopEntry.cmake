# Install-time step: writes the desktop entry for the prefix being installed
# to, straight into its place (nothing is written into the build). Given
# TNV_ROOT (the program's tree under the prefix) and TNV_DESKTOP_IN.
set(bin "${CMAKE_INSTALL_PREFIX}/${TNV_ROOT}/bin")

# Exec names the launcher bare when its path holds no character the entry
# reserves (simple openers such as xdg-open's split at blanks and take quotes
# literally); otherwise as a quoted argument: inside the quotes \ " ` $ get a
# backslash, then, as in every value of the file, each backslash is doubled,
# and a % stands for itself when doubled.
set(launcher "${bin}/tnvdde")
if(NOT launcher MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" launcher "${launcher}")
  string(REPLACE "\\" "\\\\" launcher "${launcher}")
  string(REPLACE "%" "%%" launcher "${launcher}")
  set(launcher "\"${launcher}\"")
endif()
set(TNV_DESKTOP_LAUNCHER "${launcher}")
string(REPLACE "\\" "\\\\" TNV_DESKTOP_PROGRAM "${bin}/tarnuvelle")

set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/tarnuvelle.desktop")
file(READ "${TNV_DESKTOP_IN}" text)
string(CONFIGURE "${text}" text @ONLY)
if(EXISTS "${entry}")
  file(READ "${entry}" old)
endif()
if(EXISTS "${entry}" AND old STREQUAL text)
  message(STATUS "Up-to-date: ${entry}")
else()
  message(STATUS "Installing: ${entry}")
  file(WRITE "${entry}" "${text}")
  file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
