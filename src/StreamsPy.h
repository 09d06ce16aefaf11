// The stream wrappers, one header for each kind row (StreamKinds.h), for the sources that create
// them (the sensor's factories) or register them.
#pragma once

#include "DepthStreamPy.h"
#include "ImageStreamPy.h"
#include "StereoStreamPy.h"
#include "ImuStreamPy.h"
#include "FeaturesTrackingStreamPy.h"
#include "SlamStreamPy.h"
#include "HistogramStreamPy.h"
#include "PointCloudStreamPy.h"
#include "CnnAppStreamPy.h"
#include "CnnStreamPy.h"
#include "InjectionStreamPy.h"
#include "StreamKinds.h"

// A kind row without its header above stops the build here.
#define ZEL_REQUIRE_WRAPPER(StreamPy, ...) static_assert(sizeof(StreamPy) > 0);
ZEL_STREAM_KINDS(ZEL_REQUIRE_WRAPPER)
#undef ZEL_REQUIRE_WRAPPER
