#pragma once
// What the setters and constructors of the model's object sources share:
// the owner check of a constructor argument and the compare-store-report
// step of a setter. Included by model/mine sources only.
#include "model/mine/MineErrors.h"
#include "model/mine/MineObject.h"

// Throws EOwnerError on a null owner; returns it, for member initialisers.
template<class T> T* CheckedOwner(T* Owner)
{
    if (!Owner)
        throw EOwnerError();
    return Owner;
}

// Stores Value; true when it differed from what Field held.
template<class T> bool Update(T& Field, const T& Value)
{
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

// Stores Value and reports a change of Kind on Object when it differed.
template<class T> void Update(TMineObject* Object, T& Field, const T& Value, int Kind)
{
    if (Update(Field, Value))
        Object->Changed(Kind);
}
