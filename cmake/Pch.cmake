# Precompiled headers. Nearly every source reaches nlohmann-json (through the reflection
# header), glm and the engine core, which makes up most of each compile; they are compiled
# once per build into one header that every target whose flags match reuses (REUSE_FROM).
# Tests get a second one with GoogleTest and the test fixture on top.
option(VORN_PCH "Precompile the headers most sources include" ON)

set(vorn_pch_headers
  <algorithm> <array> <cmath> <coroutine> <cstdint> <functional> <map> <memory> <optional>
  <set> <string> <string_view> <unordered_map> <variant> <vector>
  <nlohmann/json.hpp>
  <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <glm/gtc/quaternion.hpp>
  ${CMAKE_SOURCE_DIR}/engine/core/Core.h
  ${CMAKE_SOURCE_DIR}/framework/core/TickBehaviour.h)

if(VORN_PCH)
  add_library(vorn_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(vorn_pch PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(vorn_pch PRIVATE glm::glm nlohmann_json::nlohmann_json)
  vorn_debug_flag(vorn_pch)
  target_precompile_headers(vorn_pch PRIVATE ${vorn_pch_headers})
endif()

# The shared header for a library or program target of the game.
function(vorn_use_pch target)
  if(VORN_PCH)
    target_precompile_headers(${target} REUSE_FROM vorn_pch)
  endif()
endfunction()
