// Recording host (filled in with the host function table).
