module top (a, b, y);
  input a, b;
  output y;
  wire n;
  NAND2 u1 (.A(a), .B(b), .Y(n));
  INV u2 (.A(n), .Y(y));
endmodule
