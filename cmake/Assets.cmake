# Builds every picture, sound and particle file the game loads into TINYVET_ASSET_DIR, from the
# sources in tools/art and tools/sound (see assets/README.md). The generator only re-renders
# pictures whose SVG text changed, so an edit to one template is quick to see.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(TINYVET_RSVG rsvg-convert REQUIRED)
find_program(TINYVET_SOX sox REQUIRED)
find_program(TINYVET_LAME lame REQUIRED)
# The sounds: scores played by FluidSynth, levels measured by ffmpeg (tools/sound/make_sounds.py).
find_program(TINYVET_FLUIDSYNTH fluidsynth REQUIRED)
find_program(TINYVET_ABC2MIDI abc2midi REQUIRED)
find_program(TINYVET_FFMPEG ffmpeg REQUIRED)

set(TINYVET_ASSET_GENERATOR ${CMAKE_SOURCE_DIR}/tools/gen_assets.py)
set(TINYVET_ASSET_WORK ${CMAKE_BINARY_DIR}/asset-work)
set(TINYVET_ART_DIR ${CMAKE_SOURCE_DIR}/tools/art)
file(GLOB_RECURSE TINYVET_ASSET_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tools/art/*
  ${CMAKE_SOURCE_DIR}/tools/sound/*)

cmake_host_system_information(RESULT TINYVET_ASSET_JOBS QUERY NUMBER_OF_LOGICAL_CORES)

add_custom_command(
  OUTPUT ${TINYVET_ASSET_WORK}/assets.stamp
  COMMAND ${Python3_EXECUTABLE} ${TINYVET_ASSET_GENERATOR}
          --out ${TINYVET_ASSET_DIR} --work ${TINYVET_ASSET_WORK} --jobs ${TINYVET_ASSET_JOBS}
  COMMAND ${CMAKE_COMMAND} -E touch ${TINYVET_ASSET_WORK}/assets.stamp
  DEPENDS ${TINYVET_ASSET_GENERATOR} ${TINYVET_ASSET_SOURCES}
  COMMENT "Rendering pictures, sounds and particle files into ${TINYVET_ASSET_DIR}"
  VERBATIM)
add_custom_target(assets ALL DEPENDS ${TINYVET_ASSET_WORK}/assets.stamp)

# One PNG with every picture on a checkerboard, labelled with its name and size:
#   cmake --build <build> --target contact-sheet   ->   <build>/contact-sheet.png
add_custom_target(contact-sheet
  COMMAND ${Python3_EXECUTABLE} ${TINYVET_ASSET_GENERATOR}
          --out ${TINYVET_ASSET_DIR} --work ${TINYVET_ASSET_WORK}
          --contact-sheet ${CMAKE_BINARY_DIR}/contact-sheet.png
  DEPENDS assets
  COMMENT "Writing ${CMAKE_BINARY_DIR}/contact-sheet.png"
  VERBATIM)
