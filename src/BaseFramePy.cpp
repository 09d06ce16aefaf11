/*
 * Gives the frame base its metadata reads and exposes them to Python: each read is one expansion
 * of the macro below, which checks that the wrapper holds a frame and then returns the SDK frame's
 * member of the same name. InitBaseFrame then adds those reads to the already registered Python
 * class as read-only properties, together with a constructor that takes no arguments.
 */
#include "BindingInternals.h"

#include "BaseFramePy.h"

#include "Registration.h"

// Each read refuses a wrapper without a frame, then passes the SDK's bits on unchanged: a
// 32-bit member reads as an unsigned 32-bit number whatever its own type.
#define ZEL_BASE_FRAME_READ(Result, Member)                                                              \
    Result CBaseFramePy::Member() const                                                                  \
    {                                                                                                    \
        ZEL_FRAME_KIND_GUARD(mBaseFrame);                                                           \
        return static_cast<Result>(mBaseFrame->Member);                                                  \
    }

// The first argument is the type Python receives. For example, Timestamp comes back as an unsigned
// 64-bit number, while Valid and WasRecorded come back as bools.
ZEL_BASE_FRAME_READ(uint64_t, Timestamp)
ZEL_BASE_FRAME_READ(uint32_t, FrameIndex)
ZEL_BASE_FRAME_READ(uint32_t, ChunkIndex)
ZEL_BASE_FRAME_READ(bool, Valid)
ZEL_BASE_FRAME_READ(uint32_t, Score)
ZEL_BASE_FRAME_READ(uint64_t, ServiceTimestamp)
ZEL_BASE_FRAME_READ(uint64_t, StreamTimestamp)
ZEL_BASE_FRAME_READ(uint32_t, CalibrationTemperature)
ZEL_BASE_FRAME_READ(bool, WasRecorded)
ZEL_BASE_FRAME_READ(uint32_t, ActiveProjector)
ZEL_BASE_FRAME_READ(uint32_t, ProjectorLevel)
ZEL_BASE_FRAME_READ(uint32_t, ProjectorType)

#undef ZEL_BASE_FRAME_READ

void InitBaseFrame(py::module_&)
{
    // Of() reaches the class that the module registered before any members were added. A wrapper
    // made by the default constructor holds no frame, so every property read on it raises through
    // the guard instead of reading through a null pointer.
    ZelPy::Class<CBaseFramePy>::Of()
        .def(py::init<>())
        .def_property_readonly("Timestamp", &CBaseFramePy::Timestamp)
        .def_property_readonly("FrameIndex", &CBaseFramePy::FrameIndex)
        .def_property_readonly("ChunkIndex", &CBaseFramePy::ChunkIndex)
        .def_property_readonly("Valid", &CBaseFramePy::Valid)
        .def_property_readonly("Score", &CBaseFramePy::Score)
        .def_property_readonly("ServiceTimestamp", &CBaseFramePy::ServiceTimestamp)
        .def_property_readonly("StreamTimestamp", &CBaseFramePy::StreamTimestamp)
        .def_property_readonly("CalibrationTemperature", &CBaseFramePy::CalibrationTemperature)
        .def_property_readonly("WasRecorded", &CBaseFramePy::WasRecorded)
        .def_property_readonly("ActiveProjector", &CBaseFramePy::ActiveProjector)
        .def_property_readonly("ProjectorLevel", &CBaseFramePy::ProjectorLevel)
        .def_property_readonly("ProjectorType", &CBaseFramePy::ProjectorType);
}
