#!/usr/bin/env bash
# Makes the small video fixtures of the box reader tests in tests/data.
# Needs ffmpeg and python3. Run from the repository root.
set -euo pipefail
out=tests/data
src=(-f lavfi -i testsrc=size=32x24:rate=5 -f lavfi -i sine=frequency=440:sample_rate=8000 -t 0.4)
q=(-loglevel error -y -fflags +bitexact)

# H.264 + AAC in an MP4, moov after mdat.
ffmpeg "${q[@]}" "${src[@]}" -c:v libx264 -preset ultrafast -c:a aac -b:a 8k -shortest \
  -metadata creation_time=2021-03-04T12:34:56Z "$out/h264_aac.mp4"
# The same with +faststart: moov before mdat.
ffmpeg "${q[@]}" "${src[@]}" -c:v libx264 -preset ultrafast -c:a aac -b:a 8k -shortest \
  -movflags +faststart "$out/faststart_moov_first.mp4"
# QuickTime with a keys/ilst meta box and a udta location.
ffmpeg "${q[@]}" "${src[@]}" -c:v libx264 -preset ultrafast -c:a aac -b:a 8k -shortest \
  -metadata creation_time=2021-03-04T12:34:56Z -metadata location=+52.3700+004.8900/ \
  -metadata com.apple.quicktime.make=Veltrano -movflags use_metadata_tags "$out/quicktime_keys.mov"
# 3GP with H.263 video and AAC audio.
ffmpeg "${q[@]}" "${src[@]}" -c:v h263 -s 128x96 -c:a aac -b:a 8k -ar 8000 -shortest "$out/phone_h263.3gp"

# mdat with a 64-bit size: ffmpeg leaves an 8-byte free box before mdat for
# this; turn free + mdat header into one 16-byte mdat header.
python3 - "$out/h264_aac.mp4" "$out/mdat_64bit_size.mp4" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
pos = 0
while pos + 8 <= len(b):
    size, typ = struct.unpack('>I4s', b[pos:pos + 8])
    if typ == b'free' and size == 8 and b[pos + 12:pos + 16] == b'mdat':
        mdat = struct.unpack('>I', b[pos + 8:pos + 12])[0]
        b[pos:pos + 16] = struct.pack('>I4sQ', 1, b'mdat', mdat + 8)
        break
    pos += size
else:
    sys.exit('no free box before mdat')
open(sys.argv[2], 'wb').write(b)
PY
ls -l "$out"/*.mp4 "$out"/*.mov "$out"/*.3gp
