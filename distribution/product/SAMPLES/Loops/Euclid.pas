{ Наибольший общий делитель двух натуральных чисел по алгоритму Евклида. }
program Euclid;
var
  A, B, R: Integer;
begin
  Write('Два натуральных числа: ');
  ReadLn(A, B);
  while B <> 0 do
  begin
    R := A mod B;
    A := B;
    B := R;
  end;
  WriteLn('НОД = ', A);
end.
