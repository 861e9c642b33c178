// Command reader and options.
#pragma once

struct TP;
void Input(struct TP *POSITION);
void ParseInput(struct TP *POSITION, char *I);
