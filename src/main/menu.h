// The title screen with its menu.
#pragma once

// Draws the menu and runs the chosen job until the operator leaves with Q.
void MainMenu();
