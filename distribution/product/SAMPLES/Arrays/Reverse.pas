{ Элементы массива переставляются в обратном порядке обменом пар. }
program Reverse;
const
  MaxN = 100;
var
  A: array [1..MaxN] of Integer;
  N, I, T: Integer;
begin
  Write('Количество элементов: ');
  ReadLn(N);
  for I := 1 to N do
    Read(A[I]);
  for I := 1 to N div 2 do
  begin
    T := A[I];
    A[I] := A[N - I + 1];
    A[N - I + 1] := T;
  end;
  for I := 1 to N do
    Write(A[I], ' ');
  WriteLn;
end.
