// The levels of the game, one line each, in level order. LEVEL(n) stands
// for the components of src/levels/level<n>.cpp, registered by its
// addLevel<n>. Read twice by levels.h and levels.cpp (no include guard).
LEVEL(1)
LEVEL(2)
LEVEL(3)
LEVEL(4)
LEVEL(5)
LEVEL(6)
LEVEL(7)
LEVEL(8)
LEVEL(9)
LEVEL(12)
LEVEL(15)
LEVEL(22)
LEVEL(23)
LEVEL(26)
LEVEL(27)
LEVEL(28)
