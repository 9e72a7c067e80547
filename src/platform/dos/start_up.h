// Code that runs only while the program starts goes where the stack will later grow, so it
// holds no memory of its own once the program is under way.
#pragma once

#define START_UP_CODE [[gnu::section(".start_up")]]
