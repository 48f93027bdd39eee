#pragma once
// Pieces of the pipeline check that editors use too.
class TUzel;
class TPipe;
class TPump;

// Whether a pipe counts in the checks: it exists (laid, for a water pipe)
// and is not a projected pipe while projected pipes are left out.
bool PipeInUse(const TPipe* Pipe, bool UseProjectedPipes);

// Where a pump may stand on its pipe. 0: fine (inside the pipe, or at a
// pipe end that lies at a surface node of the working with the head
// pointing into the working); at a pipe end: 1 the end lies inside the
// working, 2 no node there, 3 not a surface node, 4 the head points at the
// node. Direction 1: the head points towards the begin node. The positions
// are compared in single precision, as the device editor holds them.
int CheckPumpPlacement(const TUzel* BeginNode, const TUzel* EndNode, int Direction,
                       float PipeBegin, float PipeEnd, float Position);
int PumpPlacement(const TPump& Pump);
