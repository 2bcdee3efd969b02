{ Сортировка массива по возрастанию методом простых вставок. }
program Sort;
const
  MaxN = 100;
var
  A: array [1..MaxN] of Integer;
  N, I, J, X: Integer;
begin
  Write('Количество элементов: ');
  ReadLn(N);
  for I := 1 to N do
    Read(A[I]);
  for I := 2 to N do
  begin
    X := A[I];
    J := I - 1;
    while (J >= 1) and (A[J] > X) do
    begin
      A[J + 1] := A[J];
      J := J - 1;
    end;
    A[J + 1] := X;
  end;
  for I := 1 to N do
    Write(A[I], ' ');
  WriteLn;
end.
