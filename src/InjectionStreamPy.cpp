#include "ContainersPy.h"
#include "InjectionStreamPy.h"

#include "Registration.h"

void BindInjectionStream(py::module_& m)
{
    ZelPy::StreamClass<CInjectionStreamPy> stream(m, "InjectionS");
    stream.Constructors();
    stream.Init();
    stream.Common();
    // own: "InjectFrame"
}
