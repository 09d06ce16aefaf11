// The stand-in's features-tracking frames.
//
// Frame n (FrameIndex n, counted from 1 per stream) holds `count` key points, left-image ones
// first. Key point k of frame n:
//   descriptor word w   n * 1000 + k * 16 + w
//   X                   n + k + 0.25          (rounds to n + k)
//   Y                   2 * k + 0.5           (rounds to 2 * k + 1)
//   Angle               0.5 * k
//   PatternSize         31 + k
//   right-image flag    1 from k = count - count / 2 on, else 0
//   UniqId              n * 100 + k           (processed records)
//   Confidence          90 - k                (processed records)
// The frame's descriptor block is the key points' descriptor words one after the other (word i:
// n * 1000 + i) and its size is their number, count * 16. The image size is the stream's
// "frame.width" x "frame.height" (SimStreams.h), cut to 16 bits.
//
// Settings (ZelSim values), read for each frame as it is made:
//   "ft.count"       key points (default 4)
//   "ft.output"      output type number (default 2, processed)
//   "ft.parsed"      1: the frame has parsed records, 0: none (null); default: output type >= 1
//   "ft.processed"   1: the frame has processed records, 0: none (null); default: output type 2
//   "ft.x", "ft.y"   lists of reals: X and Y of key points 0, 1, ... (later ones keep the default)
//   "ft.descriptor"  0: no descriptor block (null, size 0); default 1 (null anyway with 0 points)
//   "ft.descriptor_size"  the size the frame reports, whatever its block holds
//   "ft.left", "ft.right" the key point numbers the frame reports for each image (default: the
//                    numbers of records with the flag clear / set)
// Journaled: "CFeaturesTrackingFrame::GetParsedData", "CFeaturesTrackingFrame::GetProcessedData".
// Live counter: "frame".
#pragma once

#include <cstdint>
#include <memory>

#include "ZelFrames.h"

namespace ZelSim
{
    std::shared_ptr<ZelDev::CFeaturesTrackingFrame> MakeFeaturesTrackingFrame(uint32_t index, uint32_t width,
                                                                               uint32_t height);
}
