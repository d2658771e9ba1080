#!/usr/bin/env python3
"""Writes resources/tables/NikonNCTGTAGS.TAB, the built-in Nikon NCTG tag-name table.

The table is written the way the program writes its data tables: cells
separated by TAB, lines ended by CR LF, a cell holding a blank between double
quotes, bytes in Windows-1252 (the copyright sign is the single byte A9).
Three title rows, then one row per tag: family "NCTG", decimal tag number, name.

Usage: tools/make_nikon_tags_table.py [output path]
"""
import os
import sys

# Tag number and name, in table order (64 rows).
TAGS = """
1 Make, 2 Model, 3 Software, 17 CreateDate, 18 DateTimeOriginal, 19 FrameCount,
22 FrameRate, 25 TimeZone, 34 FrameWidth, 35 FrameHeight, 50 AudioChannels,
51 AudioBitsPerSample, 52 AudioSampleRate, 4098 NikonDateTime, 4115 ElectronicVR,
17859226 ExposureTime, 17859229 FNumber, 17860642 ExposureProgram,
17863172 ExposureCompensation, 17863175 MeteringMode, 17863178 FocalLength,
17867825 SerialNumber, 17867826 LensInfo, 17867827 LensMake, 17867828 LensModel,
17867829 LensSerialNumber, 18874368 GPSVersionID, 18874369 GPSLatitudeRef,
18874370 GPSLatitude, 18874371 GPSLongitudeRef, 18874372 GPSLongitude,
18874373 GPSAltitudeRef, 18874374 GPSAltitude, 18874375 GPSTimeStamp,
18874376 GPSSatellites, 18874384 GPSImgDirectionRef, 18874385 GPSImgDirection,
18874386 GPSMapDatum, 18874397 GPSDateStamp, 33554433 MakerNoteVersion,
33554437 WhiteBalance, 33554439 FocusMode, 33554443 WhiteBalanceFineTune,
33554459 CropHiSpeed, 33554462 ColorSpace, 33554463 VRInfo,
33554466 ActiveD-Lighting, 33554467 PictureControlData, 33554468 WorldTime,
33554469 ISOInfo, 33554474 VignetteControl, 33554476 UnknownInfo,
33554482 UnknownInfo2, 33554489 LocationInfo, 33554563 LensType, 33554564 Lens,
33554567 FlashMode, 33554584 LensData0100, 33554599 ShutterCount,
33554600 FlashInfo0100, 33554603 VariProgram, 33554609 HighISONoiseReduction,
33554615 AFInfo2, 33554627 BarometerInfo
"""

TITLE_ROWS = [
    ["Family", "Tag", ""],
    ["", "\u00a9nam", ""],
    ["Nikon NCTG tags", "", ""],
]


def cell(text: str) -> str:
    return '"' + text + '"' if " " in text else text


def main() -> None:
    rows = list(TITLE_ROWS)
    for item in TAGS.replace("\n", " ").split(","):
        number, name = item.split()
        rows.append(["NCTG", str(int(number)), name])
    assert len(rows) == 3 + 64, len(rows)
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "resources", "tables", "NikonNCTGTAGS.TAB")
    data = "".join("\t".join(cell(c) for c in r) + "\r\n" for r in rows)
    with open(out, "wb") as f:
        f.write(data.encode("cp1252"))


if __name__ == "__main__":
    main()
