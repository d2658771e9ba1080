#pragma once
// Clips made with ffmpeg at test time, read by the model as the window
// would, and the answers of ffprobe and exiftool about them.
#include <cstdio>
#include <memory>
#include <string>

#include "model/MediaFile.h"
#include "support/CommandOutput.h"

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A moving test picture (a counter and a sweeping bar) with a tone; false
// when ffmpeg failed.
inline bool MakeClip(const std::string& path, int width = 320, int height = 240, double seconds = 4,
                     const std::string& extraFilter = {}) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string vf = extraFilter.empty() ? std::string() : " -vf " + extraFilter;
  CommandOutput("ffmpeg -v error -y -f lavfi -i testsrc=size=" + size + ":rate=25 -f lavfi -i sine=frequency=440 -t " +
               std::to_string(seconds) + vf + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest " +
               Quoted(path) + " 2>&1");
  return CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quoted(path)) != "";
}

// One stream value of ffprobe ("codec_name", "width", "sample_aspect_ratio", ...).
inline std::string FfprobeVideo(const std::string& path, const std::string& entry) {
  return CommandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=" + entry +
                      " -of default=noprint_wrappers=1:nokey=1 " + Quoted(path));
}

inline std::unique_ptr<TMP4File> LoadModelFile(const std::string& path) {
  auto f = std::make_unique<TMP4File>();
  if (!f->LoadFile(path)) return nullptr;
  return f;
}
