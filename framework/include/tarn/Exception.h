#pragma once
#include "tarn/BaseObject.h"
#include "tarn/String.h"

// The framework's exception: thrown as a pointer to a heap object
// (throw new Exception(...)); whoever catches it deletes it.
class Exception : public BaseObject {
public:
    explicit Exception(const char* description);
    ~Exception() override;
    RTTIClass* GetClass() const override;
    void* FindInterface(const char* name) override;
    virtual String GetDescription() const;

private:
    String description;
};
