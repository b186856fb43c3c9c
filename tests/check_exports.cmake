cmake_minimum_required(VERSION 3.25)
# Fails unless the plugin module exports exactly the names the client looks up,
# undecorated, and (on Windows) carries the module name korvanedll.dll.
set(expected
  ts3plugin_name ts3plugin_version ts3plugin_apiVersion ts3plugin_author ts3plugin_description
  ts3plugin_setFunctionPointers ts3plugin_init ts3plugin_shutdown
  ts3plugin_onConnectStatusChangeEvent ts3plugin_currentServerConnectionChanged
  ts3plugin_onTalkStatusChangeEvent ts3plugin_onTextMessageEvent
  ts3plugin_onClientPokeEvent ts3plugin_onClientMoveEvent ts3plugin_onClientMoveTimeoutEvent
  ts3plugin_onClientMoveMovedEvent ts3plugin_onClientSelfVariableUpdateEvent
  ts3plugin_onClientKickFromChannelEvent ts3plugin_onClientKickFromServerEvent
  ts3plugin_onClientBanFromServerEvent ts3plugin_onNewChannelCreatedEvent ts3plugin_onDelChannelEvent
  ts3plugin_onChannelMoveEvent ts3plugin_onUpdateChannelEditedEvent ts3plugin_onClientDisplayNameChanged
  ts3plugin_onUpdateClientEvent
  ts3plugin_registerPluginID ts3plugin_onServerErrorEvent ts3plugin_onServerPermissionErrorEvent
  ts3plugin_initHotkeys ts3plugin_onHotkeyEvent ts3plugin_freeMemory
  fnkorvanedll nkorvanedll)
# The template's class: its constructor and both assignments.
set(class_members _ZN11CkorvanedllC1Ev _ZN11CkorvanedllaSERKS_ _ZN11CkorvanedllaSEOS_)

if(FORMAT STREQUAL "pe")
  execute_process(COMMAND ${TOOL} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} -p ${MODULE} failed")
  endif()
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)+" table "${dump}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${table}")
  set(names "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${row}")
    list(APPEND names "${name}")
  endforeach()
  if(NOT dump MATCHES "\nName[ \t]+[0-9a-f]+ korvanedll\\.dll\n")
    message(FATAL_ERROR "the export directory does not name the module korvanedll.dll")
  endif()
else()
  execute_process(COMMAND ${TOOL} -D --defined-only --format=posix ${MODULE} OUTPUT_VARIABLE dump
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} -D ${MODULE} failed")
  endif()
  string(REGEX MATCHALL "[^\n]+" rows "${dump}")
  set(names "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE " .*" "" name "${row}")
    list(APPEND names "${name}")
  endforeach()
endif()

foreach(name IN LISTS expected class_members)
  if(NOT name IN_LIST names)
    message(FATAL_ERROR "missing or decorated export: ${name}\nexports: ${names}")
  endif()
endforeach()
foreach(name IN LISTS names)
  if(NOT name IN_LIST expected AND NOT name MATCHES "^_ZN11Ckorvanedll")
    message(FATAL_ERROR "unexpected export: ${name}")
  endif()
endforeach()
list(LENGTH names count)
message(STATUS "${count} exports, all as expected")
