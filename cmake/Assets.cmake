# Builds every picture, sound and particle file the game loads into TINYVET_ASSET_DIR, from the
# sources in tools/art and tools/sound (see assets/README.md). The generator only re-renders
# pictures whose SVG text changed, so an edit to one template is quick to see.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The generator compares each written-out picture with its drawing through Debian's python3-pil:
# it runs on Debian's Python where there is one (a Python of one's own may lack the package).
find_program(TINYVET_ASSET_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TINYVET_ASSET_PYTHON)
  set(TINYVET_ASSET_PYTHON ${Python3_EXECUTABLE})
endif()
find_program(TINYVET_RSVG rsvg-convert REQUIRED)
find_program(TINYVET_SOX sox REQUIRED)
find_program(TINYVET_LAME lame REQUIRED)
# Each picture written out small (tools/gen_assets.py, write_out).
find_program(TINYVET_PNGQUANT pngquant REQUIRED)
find_program(TINYVET_ZOPFLIPNG zopflipng REQUIRED)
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
  COMMAND ${TINYVET_ASSET_PYTHON} ${TINYVET_ASSET_GENERATOR}
          --out ${TINYVET_ASSET_DIR} --work ${TINYVET_ASSET_WORK} --jobs ${TINYVET_ASSET_JOBS}
  COMMAND ${CMAKE_COMMAND} -E touch ${TINYVET_ASSET_WORK}/assets.stamp
  DEPENDS ${TINYVET_ASSET_GENERATOR} ${TINYVET_ASSET_SOURCES}
  COMMENT "Rendering pictures, sounds and particle files into ${TINYVET_ASSET_DIR}"
  VERBATIM)
add_custom_target(assets ALL DEPENDS ${TINYVET_ASSET_WORK}/assets.stamp)

# One PNG with every picture on a checkerboard, labelled with its name and size:
#   cmake --build <build> --target contact-sheet   ->   <build>/contact-sheet.png
add_custom_target(contact-sheet
  COMMAND ${TINYVET_ASSET_PYTHON} ${TINYVET_ASSET_GENERATOR}
          --out ${TINYVET_ASSET_DIR} --work ${TINYVET_ASSET_WORK}
          --contact-sheet ${CMAKE_BINARY_DIR}/contact-sheet.png
  DEPENDS assets
  COMMENT "Writing ${CMAKE_BINARY_DIR}/contact-sheet.png"
  VERBATIM)
