// The key pause that ends each job: below both the jobs and the menu that starts them.
#pragma once

// "Hit Any Key" on a row of its own in colour 15; takes one key; leaves colour 3 in force.
void WaitForKey();
