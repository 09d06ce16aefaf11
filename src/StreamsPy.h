// The eleven stream wrappers, for the sources that create them (the sensor's factories).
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
