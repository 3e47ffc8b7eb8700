# AUTOMOC through moc-project-headers.sh: moc reads the project's headers only.
get_target_property(quillstead_real_moc Qt6::moc IMPORTED_LOCATION)
if(NOT quillstead_real_moc)
  get_target_property(quillstead_real_moc Qt6::moc LOCATION)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-project-headers.sh.in
  ${PROJECT_BINARY_DIR}/moc-project-headers.sh @ONLY)

function(quillstead_project_moc)
  set_property(TARGET ${ARGN} PROPERTY AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/moc-project-headers.sh)
endfunction()
