#pragma once
// Item ids of the "Parametry" dialog, shared by the dialog template and the program.
#define IDC_START 1000
#define IDC_STOP 1001
#define IDC_RESET 1002
#define IDC_RANDOM 1004
#define IDC_SAVE 1005
#define IDC_PROB_ONE 1007
#define IDC_FILE_NAME 1008
#define IDC_WIDTH 1009
#define IDC_HEIGHT 1010
#define IDC_PROB_BELIEF 1011
#define IDC_STEP_COUNT 1012
#define IDC_FASTER 1014
#define IDC_SLOWER 1016
#define IDC_OPEN 1018
