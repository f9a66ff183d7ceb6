/*
 * Defines the one ProgramState record, with every member starting from its in-class default.
 */
#include "shell/programstate.h"

ProgramState programState;
