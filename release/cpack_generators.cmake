# What cpack packs for each generator (CPACK_PROJECT_CONFIG_FILE): the zip, the archive's
# component alone; the Debian package, the whole install, in one package.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEB_COMPONENT_INSTALL OFF)
  set(CPACK_COMPONENTS_ALL "")
endif()
