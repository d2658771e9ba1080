# Makes the small videos of the window's date tests with ffmpeg, once per
# build: cmake -DOUT=<folder> -P MakeTestVideos.cmake
if(NOT OUT)
  message(FATAL_ERROR "OUT (the folder of the videos) is not set")
endif()
file(MAKE_DIRECTORY ${OUT})

# A tenth of a second of black; `time` is its movie-header time, or none.
function(make_clip name time)
  set(time_args)
  if(time)
    set(time_args -metadata creation_time=${time})
  endif()
  execute_process(
    COMMAND ffmpeg -nostdin -v error -y -f lavfi -i color=c=black:s=32x32:d=0.1 -c:v mpeg4 ${time_args}
            ${OUT}/${name}.part.mp4
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not make ${OUT}/${name} (${rc})")
  endif()
  file(RENAME ${OUT}/${name}.part.mp4 ${OUT}/${name})
endfunction()

# Two with a header time seven months apart, two with a date-time in their
# names, one without any header time.
make_clip(a_ref.mp4 2020-06-01T10:00:00Z)
make_clip(b_later.mp4 2021-01-01T10:00:00Z)
make_clip(20200601_110000.mp4 "")
make_clip(20200601_123000.mp4 "")
make_clip(nohead.mp4 "")
