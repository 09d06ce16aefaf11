// The stand-in's sensor: what tests and the demo can rely on.
//
// Creation. CZelSensorExt::Create(name, options) gives a new simulated sensor for every name
// (the empty name included) except kEmptySensorName, for which it gives an empty handle, as it
// does once per scripted empty result of "CZelSensorExt::Create".
//
// Hardware description that every form of Init with records writes (channel key: type, Id):
//   0: Depth, Id 0            sensors 0, 1   injector "StereoInjector"
//   1: Stereo, Id 1           sensors 0, 1   injector "StereoInjector"
//   2: GeneralCamera, Id 5    sensor 2       (its key is no record's Id, its Id no key)
//   3: Tracking, Id 3         sensor 3       injector "TrackingInjector"
//   4: Tracking, Id 3         sensor 3       injector "TrackingInjector" (the same Id and type again)
// Sensors (key = Id): 0 Left, 1 Right, 2 Mono, 3 Mono. Injectors: "StereoInjector" on channels
// 0 and 1, "TrackingInjector" on channels 3 and 4.
//
// State machine. A new sensor is "Uninitialized" with the connection "UnknownConnection".
//   Connect: the connection becomes "Connected" (a sensor cut off while initialised, state
//            "SensorDisconnected", becomes "Uninitialized"); a connection-state call follows.
//   Disconnect: the connection becomes "Disconnected" ("Initialized" and "Started" become
//            "SensorDisconnected"); a connection-state call follows.
//   Init (any form): "Uninitialized" -> "Initialized"; Start (any form): "Initialized" -> "Started";
//   Terminate, Reset: any state -> "Uninitialized".
//   Init or Start on a disconnected sensor fails with 0x0500000D, out of this order with 0x050003E9.
//   Connect on a connected sensor and Disconnect on a disconnected one change nothing and call
//   nobody.
// Start with channel sizes reports sizes for some channels only: by default channel 1 as
// (1280, 800) and channel 3 as (640, 480); the value "CZelSensorExt::Start.sizes", a list
// [key, width, height, key, width, height, ...], replaces them.
// The forms of Init with records write, besides the hardware description: into the device
// parameters a frame rate of "CZelSensorExt::Init.FPS" (default 30) when the caller left it open
// (4294967295), and into extended ones the calibration folder "factory" when the caller gave
// none; into the network parameters the network "default" when the caller named none.
// "CZelSensorExt::<operation>.delay_ms" makes Connect, Disconnect, Init, Start, Terminate or
// Reset take that long (the device is slow to answer), whether they succeed or fail; a negative
// value holds the operation until the value is set otherwise or cleared.
//
// Connection-state calls run on the sensor's own event thread; the operation that causes one
// waits until it has returned. Register returns once no call of the function it replaces is
// running any more (unless it is called from within that call); while it waits it counts as a
// live "waiting register" (ZelSim::WaitingRegisters). A test raises a connection
// change on every live sensor with the event kConnectionEvent, arguments
// [state, code, text, handle]: the connection state number (default 1), the error code (default
// 0) and text (default: the library's text), and which sensor handle the call passes: "self"
// (default), "empty" or "base" (a sensor that is not an extended sensor). A state of 4 or 5
// changes the connection as Disconnect does, a state of 1 as Connect does.
//
// Journal: "CZelSensorExt::Create" [name, options]; "CZelSensorExt::Init" with the form first:
// ["()"], ["(hw,params,cnn)", device..., network...], ["(hw,paramsExt)", device...],
// ["(hw,paramsExt,cnn)", device..., network...], where device is "SensorRes=<n>", "FPS=<n>" (and
// for extended parameters "InjectionType=<n>", "CalibrationDirName=<text>") and network is
// "NetworkID=<text>", "DdrWorkspaceSize=<n>"; "CZelSensorExt::Start" ["()"] or
// ["(sizes,controls)", "<key>:SensorRes=<n>,FPS=<n>,InterleaveMode=<n>", ...];
// "CZelSensorExt::Terminate", "::Connect", "::Disconnect", "::Reset", "::GetConnectionState",
// "::GetState" []; "CZelSensorExt::Register" ["set"] or ["empty"]; the factories
// "CZelSensorExt::Create<Kind>Stream" with the form first: ["channel", <n>], ["name", <text>]
// or, for the application stream, ["channel+name", <n>, <text>]. A factory gives an empty
// handle once per scripted empty result of its operation.
//
// Parameters, queries and recording: each journals its arguments and fails as scripted; out-values
// and filled records are written on success only.
//   "CZelSensorExt::GetSensorTemperature" [type]: 40.5 + type, or the value
//            "CZelSensorExt::GetSensorTemperature.value" (real).
//   "CZelSensorExt::GetVersion" []: SerialNumber (VersionName "SIM0001", or the text
//            "CZelSensorExt::GetVersion.serial") and FWVersion (VersionNum 0x01020304, or the number
//            "CZelSensorExt::GetVersion.fw"; VersionName "1.2.3.4").
//   "CZelSensorExt::GetSensorsControlParams" []: the control parameters of sensors 0 to 3.
//   "CZelSensorExt::GetSensorControlParams" [sensor], "CZelSensorExt::SetSensorControlParams"
//            [sensor, "ExposureTime=<n>", "DigitalGain=<x>", "AnalogGain=<x>", "AutoControl=<b>",
//            "ROI=<use>:<x0>,<y0>,<x1>,<y1>"]: per sensor, what was set last; until then
//            ExposureTime 1000 + 100 * sensor, DigitalGain 1, AnalogGain 1.5 + sensor, AutoControl
//            true. A sensor above 3 fails with 0x05000BBD.
//   "CZelSensorExt::GetAutoExposureParams" [sensor, projector], "CZelSensorExt::SetAutoExposureParams"
//            [sensor, projector, "ExposureMax=<n>", "ExposureMin=<n>", "SnrTarget=<x>",
//            "AlgVersion=<n>"]: per sensor and projector, what was set last; until then ExposureMax
//            30000, ExposureMin 10 + sensor, SnrTarget 20, AlgVersion 2, the rest 0. A sensor above
//            3 fails with 0x05000BBD.
//   "CZelSensorExt::LoadRegistersConfigurationFile" [file].
//   "CZelSensorExt::GetCalibrationData" [first, second]: writes the calibration of SimCalibration.h.
//   "CZelSensorExt::SetProjectorLevel" [level, projector], "CZelSensorExt::GetProjectorLevel"
//            [projector]: the level set last; until then 2 (high) for the patterns projector and 1
//            (low) for the flood projector.
//   "CZelSensorExt::Record", "CZelSensorExt::Snapshot" [path, options, count].
//   "CZelSensorExt::LoadCnnNetworks" ["NetworkID=<text>", "DdrWorkspaceSize=<n>"],
//            "CZelSensorExt::ReleaseCnnNetworks" [].
//   "CZelSensorExt::GetDeviceTime" []: 0x0123456789AB, or the number
//            "CZelSensorExt::GetDeviceTime.value" (its 64 bits).
//   "CZelSensorExt::SetChannelCropping" [channel, "Width=<n>", "Height=<n>", "StartX=<n>",
//            "StartY=<n>"]; "CZelSensorExt::SetChannelDimensions" [channel, "BufferWidth=<n>",
//            "BufferHeight=<n>", "FrameStartX=<n>", "FrameStartY=<n>", "FrameWidth=<n>",
//            "FrameHeight=<n>"].
//   "CZelSensorExt::SetSensorHistogramsROI" [sensor, "<x0>,<y0>,<x1>,<y1>" per region, in order].
//   "CZelSensorExt::SetAlternateProjectorMode" [enable, pattern, flood],
//            "CZelSensorExt::GetAlternateProjectorMode" []: what was set last; until then
//            (false, 1, 1).
//   "CZelSensorExt::CalibrateImu" [first, second]; "CZelSensorExt::StartNode",
//            "CZelSensorExt::StopNode" [node]; "CZelSensorExt::SetInjectResolution" [name, x, y]
//            (x and y as signed 32-bit numbers).
//
// Injection: "CZelSensorExt::InjectStereoImage2DepthStream", "::InjectStereoImage2StereoStream",
// "::InjectTrackingImage2TrackingStream", "::InjectTrackingImage2FeaturesTrackingStream".
//   The byte form reads the image as width * height * bytes-per-pixel bytes (the three numbers in
//   that order) and journals ["buffer", width, height, bytes per pixel, checksum], the checksum
//   being the sum of (k + 1) * byte k over those bytes, modulo 2^64. The file form journals
//   ["file", name] and reads the image from a TIFF file (its width, height and bytes per pixel);
//   an unreadable file fails with 0x0500000A. Each fails as scripted (the result is then left
//   alone), takes "<op>.delay_ms" after the journal entry and before it makes the frame (reading
//   the bytes again), and gives, once per scripted empty result, success with an empty frame
//   handle. Bytes per pixel other than 1 to 4 fail with
//   0x050002BD. Otherwise the result frame has FrameIndex n (the sensor's n-th result made of an
//   injected image), Timestamp the image's checksum, Valid true, the rest 0, and:
//     depth and tracking-image paths: the image itself, in the format Y (1 byte per pixel),
//       Depth (2), RGB (3) or RGBA (4);
//     stereo path: the left half is the image's first width / 2 columns, the right half the
//       rest, in that format;
//     features-tracking path: the key points of frame n (SimFeaturesTracking.h) with ImageWidth
//       and ImageHeight the image's (cut to 16 bits).
// Live counter: "sensor".
#pragma once

namespace ZelSim
{
    // The sensor name for which Create gives an empty handle.
    constexpr const char* kEmptySensorName = "<empty>";

    // The event with which tests raise a connection change.
    constexpr const char* kConnectionEvent = "sensor.connection";
}
