/*
 * Registers the Python classes for histogram streams: a region record built from each SDK
 * histogram, a frame class whose read-only property turns the frame's histograms into such
 * records, and a stream class that carries only the shared stream operations. InitStreamArea
 * defines them in that order: region, frame, stream.
 */
#include "BindingInternals.h"

#include "HistogramStreamPy.h"

#include "CallbackPy.h"
#include "Registration.h"

// The corners arrive as (X, Y) of 16 bits each; the region takes them as top, left, bottom, right.
CHistogramROIPy::CHistogramROIPy(const ZelDev::CHistogramROI& roi)
    : ROI(roi.TopLeft.Y(), roi.TopLeft.X(), roi.BottomRight.Y(), roi.BottomRight.X()),
      Histogram(roi.Histogram),
      Accumulator(roi.Accumulator)
{
}

std::vector<CHistogramROIPy> CHistogramFramePy::Histograms() const
{
    // Raises when the wrapper holds no histogram frame, before the SDK pointer is dereferenced.
    ZEL_FRAME_KIND_GUARD(FramePtr());
    const std::vector<ZelDev::CHistogramROI>& histograms = FramePtr()->GetHistograms();
    // The range constructor builds each element through the explicit CHistogramROIPy constructor,
    // so the returned vector holds copies that outlive the frame.
    return std::vector<CHistogramROIPy>(histograms.begin(), histograms.end());
}

static void DefineHistogramROI()
{
    ZelPy::Class<CHistogramROIPy>::Of()
        .def(py::init<>())
        .def_readonly("ROI", &CHistogramROIPy::ROI)
        .def_readonly("Histogram", &CHistogramROIPy::Histogram)
        .def_readonly("Accumulator", &CHistogramROIPy::Accumulator);
}

static void DefineHistogramFrame()
{
    ZelPy::Class<CHistogramFramePy, CBaseFramePy>::Of()
        .def(py::init<std::shared_ptr<ZelDev::CHistogramFrame>>())
        .def_property_readonly("Histograms", &CHistogramFramePy::Histograms);
}

static void DefineHistogramStream()
{
    ZelPy::StreamClass<CHistogramStreamPy> stream;
    ZelPy::DefSharedOperations(stream, ZEL_HERE);
}

template <>
void ZelPy::InitStreamArea<CHistogramStreamPy>(py::module_&)
{
    DefineHistogramROI();
    DefineHistogramFrame();
    DefineHistogramStream();
}
