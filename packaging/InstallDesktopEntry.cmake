# Install-time step: writes the desktop entry for the prefix being installed
# to and installs it. Given TNV_ROOT (the program's tree under the prefix),
# TNV_DESKTOP_IN and TNV_DESKTOP_OUT (a folder of the build for the made file).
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

# One file a prefix: installs into two prefixes at once do not share it.
string(MD5 key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(entry "${TNV_DESKTOP_OUT}/${key}/tarnuvelle.desktop")
configure_file("${TNV_DESKTOP_IN}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${entry}")
