# Runs at install time: the example configuration goes where the system keeps
# configuration (/etc for the prefix /usr, PREFIX/etc otherwise), and the
# program finds it beside itself through links. Variables from the caller:
# VELMORA_SOURCE (this folder).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(config_dir "/etc/velmora-da")
else()
  set(config_dir "${CMAKE_INSTALL_PREFIX}/etc/velmora-da")
endif()
set(program_dir "${CMAKE_INSTALL_PREFIX}/lib/velmora-da")

# file(INSTALL) puts DESTDIR in front by itself.
file(INSTALL "${VELMORA_SOURCE}/DIZ.ini" "${VELMORA_SOURCE}/dbengine.ini"
  DESTINATION "${config_dir}"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(name DIZ.ini dbengine.ini)
  set(link "$ENV{DESTDIR}${program_dir}/${name}")
  message(STATUS "Installing: ${link} -> ${config_dir}/${name}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${program_dir}")
  file(REMOVE "${link}")
  file(CREATE_LINK "${config_dir}/${name}" "${link}" SYMBOLIC)
endforeach()
