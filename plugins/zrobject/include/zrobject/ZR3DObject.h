#pragma once
#include "tarn/BaseObject.h"
#include "tarn/Files.h"
#include "tarn/Pointer.h"
#include "tarn/String.h"

// The interface of the plug-in's model class "ZRObject".
class ZR3DObject : public virtual BaseObject {
public:
    virtual bool Load(Pointer<ZRFile> file, const String& name) = 0;
    virtual void Draw() = 0;
    virtual void SetParameter(float value) = 0;
};
