{ Простые числа, не превосходящие N: решето с логическим массивом. }
program Primes;
const
  MaxN = 1000;
var
  Composite: array [2..MaxN] of Boolean;
  N, I, J: Integer;
begin
  Write('N (от 2 до ', MaxN, '): ');
  ReadLn(N);
  for I := 2 to N do
    Composite[I] := False;
  for I := 2 to N do
    if not Composite[I] then
    begin
      Write(I, ' ');
      J := I * I;
      while J <= N do
      begin
        Composite[J] := True;
        J := J + I;
      end;
    end;
  WriteLn;
end.
