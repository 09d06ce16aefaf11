#include "ContainersPy.h"
#include "CnnAppStreamPy.h"

#include "Registration.h"

void BindCnnAppStream(py::module_& m)
{
    ZelPy::StreamClass<CCnnAppStreamPy> stream(m, "CnnAppS");
    stream.Constructors();
    stream.Init();
    stream.Common();
    // own: "Init", "Start" (two forms)
    // "GetFrame" comes with the CNN application frame class
    // own: "SegmentationLabels", "EnrollPerson" (two forms), "DeletePerson", "ListOfFaces", "ImageChannel", "Register"
}
