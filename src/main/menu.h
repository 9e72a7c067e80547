// The title screen with its menu, and the key pause that the jobs share.
#pragma once

// Draws the menu and runs the chosen job until the operator leaves with Q.
void MainMenu();

// "Hit Any Key" on a row of its own in colour 15; takes one key; leaves colour 3 in force.
void WaitForKey();
